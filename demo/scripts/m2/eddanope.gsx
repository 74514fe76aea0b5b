speaker edda
"say Not now, Wren. The lantern first."
