showimage keeperslog
say The keeper's log. The last entry reads: lantern out. Wick burnt through.
