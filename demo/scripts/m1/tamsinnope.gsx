speaker Tamsin
say That? Keep it. My hands are full of reeds.
