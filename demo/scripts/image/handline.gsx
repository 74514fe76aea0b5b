"say Twine and a hook, knotted tight. Moss lost his own handline off the jetty."
