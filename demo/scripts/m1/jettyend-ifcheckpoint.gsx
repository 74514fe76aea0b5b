say Far out on the water the boats turn for home along the beam.
move mainplayer x 756
