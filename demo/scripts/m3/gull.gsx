animate player Gull gull-flap
say Kree! Kree-kree!
