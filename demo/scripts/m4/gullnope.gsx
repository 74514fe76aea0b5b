"say The gull eyes it, then looks away. Not a fish."
