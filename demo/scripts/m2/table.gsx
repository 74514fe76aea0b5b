say Two cups of tea. One of them was poured for me.
