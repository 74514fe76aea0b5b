speaker Edda
"say Not now, Wren. The lantern first."
