speaker Edda
say Listen. The bell buoys are quiet. The boats are coming home.
