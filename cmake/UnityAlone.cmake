# Source files compiled on their own in a batched (unity) build, one path a line relative to the
# checkout, each with a comment saying why it cannot share a compiler run with its neighbours (a
# header of its defines macros that break theirs, say). A file-local name (an anonymous-namespace or
# static function, a type, a constant, an alias, a macro) that two files of a target would both
# define has a name of its own in each instead, so that the files batch; none is alone at present.
set(COMIC_UNITY_ALONE
)
