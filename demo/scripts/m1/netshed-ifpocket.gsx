say The net shed smells of tar and old rope.
