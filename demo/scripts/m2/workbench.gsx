say A lens half polished and a tin of rouge. Edda's work.
