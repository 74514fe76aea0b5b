ifcheckpoint 1
script edda
