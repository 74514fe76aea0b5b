say Cattails nod over the brackish water.
