speaker Edda
ifcheckpoint 2
say The wicks are in the crate by the lantern. Hurry now.
