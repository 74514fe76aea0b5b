ifmapno 3
ifmapno 4
say High water at midnight. From down here the marsh hides the sea.
