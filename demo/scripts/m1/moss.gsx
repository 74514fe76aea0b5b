speaker Moss
ifcheckpoint 1
"say Evening, Wren. Edda was asking after you. She's up at the light."
