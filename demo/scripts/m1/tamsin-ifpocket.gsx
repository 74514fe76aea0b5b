say Read that chart from up high. The marsh looks different from the gallery.
