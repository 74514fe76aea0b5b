say Home. Mother has left the lamp in the window for me.
