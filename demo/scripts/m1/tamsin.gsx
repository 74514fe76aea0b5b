ifcheckpoint 2
say Have you seen the lighthouse? Dark as a cellar. Mother says it's a big tide tonight.
