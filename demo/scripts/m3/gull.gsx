animate player gull gull-flap
say Kree! Kree-kree!
