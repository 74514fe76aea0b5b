say Kree! Kree-kree!
