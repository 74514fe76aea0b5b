"say Moss's nets, hung out to dry. They will stay wet in this fog."
