"say West: the salt pans. East: the tidewatch light. The paint is nearly gone."
