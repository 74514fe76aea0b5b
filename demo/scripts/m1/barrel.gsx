say A barrel of salted herring. The lid is nailed down.
