// The package in node, the same module for import and for require: what the browsers' entry
// (tobrel.js) gives, from a converter made without waiting.
import {converter} from './node_converter.js';

export const {version, convert, eventOf} = converter;
