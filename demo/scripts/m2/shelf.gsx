"say Brass tools and spare lenses, polished bright."
