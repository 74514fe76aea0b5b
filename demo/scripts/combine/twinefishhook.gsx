silenttake twine
markgone twine
silenttake fishhook
markgone fishhook
say I knot the hook to the end of the twine. A handline!
give handline
