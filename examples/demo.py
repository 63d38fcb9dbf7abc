"""Shows what tressa offers. For now: the module imports and lists its names."""
import tressa

print("tressa imported; names:", ", ".join(tressa.__all__) or "(none yet)")
