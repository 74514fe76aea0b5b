say The clock ticks on toward midnight and high water.
