speaker Moss
"say I've no use for that, girl. Keep it."
