ifpocket fishhook
say A crab has made its home in the fish crate. It waves a claw at me.
say A rusty fish hook is caught in the slats. I work it loose.
give fishhook
