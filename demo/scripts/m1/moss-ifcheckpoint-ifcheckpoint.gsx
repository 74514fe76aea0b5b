speaker Moss
say Good light tonight. I'll take the boat out at dawn.
