// Our widget layer.
