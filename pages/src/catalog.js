// Saved-catalog table: formatting and filtering.
export function rows() { return []; }
