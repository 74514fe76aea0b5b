ifmapno 3
say High water at midnight. From down here the marsh hides the sea.
