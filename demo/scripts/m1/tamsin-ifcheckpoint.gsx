say The light's back! I can see the whole marsh from the jetty.
