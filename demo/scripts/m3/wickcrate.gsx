ifcheckpoint 1
"say A crate of lamp wicks, each one wrapped in waxed paper."
