say Three shells for my spare tide chart? Done.
takecurrency 3
give tidechart
speaker mainplayer
"say Thank you, Tamsin!"
