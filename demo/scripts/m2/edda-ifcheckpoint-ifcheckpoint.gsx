speaker edda
say Listen. The bell buoys are quiet. The boats are coming home.
