say One wick is all the lantern needs.
