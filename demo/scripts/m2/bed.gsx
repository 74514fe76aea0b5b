say Edda's cat is asleep on the bed. It does not care about the tide.
