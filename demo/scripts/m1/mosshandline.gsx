speaker Moss
"say A handline! Just like the one I lost off the jetty. Thank you, girl."
take handline
markgone handline
silentgive currency
givecurrency 5
