say Lamp oil. Enough for a whole winter of nights.
