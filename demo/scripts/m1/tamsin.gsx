ifcheckpoint 2
say Have you seen the lighthouse? Dark as a cellar. Mother says it's a big tide tonight.
ifpocket tidechart
ifcurrency 3
say I have a spare tide chart for three shells. Moss pays well for a good handline.
