say The oilcan is full. The lantern will not want for oil.
