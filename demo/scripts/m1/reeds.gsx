say Tall reeds whisper in the wind off the sea.
