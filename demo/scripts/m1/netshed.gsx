ifpocket twine
say The net shed smells of tar and old rope.
say Moss won't miss a length of net twine. I'll take some.
give twine
