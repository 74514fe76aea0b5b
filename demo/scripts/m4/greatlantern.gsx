say The beam turns slowly. Every boat on the marsh can find its way home.
