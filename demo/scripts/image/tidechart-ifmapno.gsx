say From the gallery the chart and the sea agree: an hour until high water.
