// Sources shared by the citation, bibliography and store tests.
import type { Source } from '../../model/types';

export const rode: Source = {
  id: 'rode',
  type: 'book',
  authors: [{ family: 'Rode', given: 'Primo' }],
  title: 'Se questo è un uomo',
  publisher: 'Einaudi',
  place: 'Torino',
  year: '1958',
};
