// The gauges' initial streams live in this library's resources; linking it is enough.
