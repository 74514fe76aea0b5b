say I toss a shell down the well for luck.
silenttakecurrency 1
sfx drop
