say The stove is warm and the kettle is singing.
