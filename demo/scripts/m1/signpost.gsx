ifdirection 1
"say Only the back of the old signpost, grey with salt."
